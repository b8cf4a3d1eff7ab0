// facebook_client_check.js - the fb Graph API client against the sandbox, set to today's version:
// the dialog passed as a browser would, the code and long-lived exchanges, /me/accounts, an upload
// session (started, its bytes in two parts, its offset asked between them) and the Page video
// published from its handle. Prints "PAGE_ID VIDEO_ID"; any refusal ends it with exit status 1.
'use strict'
const assert = require('assert')
const fs = require('fs')
const path = require('path')
const { Facebook } = require('fb')
const request = require('request') // the fb client's own transport, for the raw bytes

const [appId, appSecret, proxy, file, title, description] = process.argv.slice(2)
const version = 'v21.0'
const redirectUri = 'https://www.facebook.com/connect/login_success.html'
const fb = new Facebook({ version, appId, appSecret, proxy })

function api (...args) {
  return new Promise((resolve, reject) => {
    fb.api(...args, (answer) => {
      if (!answer || answer.error) reject(new Error(`${args[0]}: ${JSON.stringify(answer)}`))
      else resolve(answer)
    })
  })
}

function fetch (options) {
  return new Promise((resolve, reject) => {
    request(Object.assign({ proxy, followRedirect: false }, options), (error, response, body) => {
      if (error) reject(error)
      else resolve({ status: response.statusCode, headers: response.headers, body })
    })
  })
}

// The browser's part: the dialog's consent page, Allow as the first account, the login-success
// address with the code.
async function code () {
  const state = 'fb-client-check-state'
  const dialog = fb.getLoginUrl({
    scope: 'pages_show_list,pages_read_engagement,pages_manage_posts',
    redirectUri,
    state
  })
  assert.ok(dialog.startsWith(`https://www.facebook.com/${version}/dialog/oauth?`), dialog)
  const page = await fetch({ url: dialog })
  assert.strictEqual(page.status, 200, page.body)
  const allow = /id="allow-[^"]*" href="([^"]*)"/.exec(page.body)
  assert.ok(allow, page.body)
  const decided = await fetch({ url: 'https://www.facebook.com' + allow[1].replace(/&amp;/g, '&') })
  const landed = new URL(decided.headers.location)
  assert.strictEqual(landed.origin + landed.pathname, redirectUri)
  assert.strictEqual(landed.searchParams.get('state'), state)
  return landed.searchParams.get('code')
}

async function sendBytes (session, token, offset, bytes) {
  const answer = await fetch({
    method: 'POST',
    url: `https://graph.facebook.com/${version}/${session}`,
    headers: { Authorization: `OAuth ${token}`, file_offset: String(offset) },
    body: bytes
  })
  assert.strictEqual(answer.status, 200, answer.body)
  return JSON.parse(answer.body)
}

async function main () {
  const short = await api('oauth/access_token', {
    client_id: appId, client_secret: appSecret, redirect_uri: redirectUri, code: await code()
  })
  assert.strictEqual(short.token_type, 'bearer')
  const long = await api('oauth/access_token', {
    grant_type: 'fb_exchange_token', client_id: appId, client_secret: appSecret,
    fb_exchange_token: short.access_token
  })
  assert.ok(long.expires_in > short.expires_in)
  fb.setAccessToken(long.access_token)
  const pages = await api('me/accounts', { fields: 'id,name,access_token' })
  assert.strictEqual(pages.data.length, 2)
  const page = pages.data[1]

  const content = fs.readFileSync(file)
  const started = await api(`${appId}/uploads`, 'post', {
    file_name: path.basename(file), file_length: content.length, file_type: 'video/mp4'
  })
  assert.match(started.id, /^upload:/)
  const half = Math.floor(content.length / 2)
  const first = await sendBytes(started.id, long.access_token, 0, content.subarray(0, half))
  assert.strictEqual(Number(first.file_offset), half)
  const asked = await fetch({
    url: `https://graph.facebook.com/${version}/${started.id}`,
    headers: { Authorization: `OAuth ${long.access_token}` }
  })
  assert.strictEqual(Number(JSON.parse(asked.body).file_offset), half, asked.body)
  const done = await sendBytes(started.id, long.access_token, half, content.subarray(half))
  assert.ok(done.h, JSON.stringify(done))

  const video = await api(`${page.id}/videos`, 'post', {
    access_token: page.access_token, title, description, fbuploader_video_file_chunk: done.h
  })
  const node = await api(video.id, { fields: 'permalink_url', access_token: page.access_token })
  assert.ok(node.permalink_url.includes(`/${page.id}/videos/${video.id}`), node.permalink_url)
  console.log(`${page.id} ${video.id}`)
}

main().catch((error) => {
  console.error(error.message)
  process.exit(1)
})
