// vimeo_client_check.js - Vimeo's own Node.js library against the sandbox: /me, an upload with a
// name and description through tus, one tag added alone and two in a batch, then the video as
// the service holds it. Prints the video's id; any refusal ends it with exit status 1.
'use strict'
const assert = require('assert')
const { Vimeo } = require('vimeo')

const [clientId, clientSecret, token, file, name, description] = process.argv.slice(2)
const client = new Vimeo(clientId, clientSecret, token)

function call (options) {
  return new Promise((resolve, reject) => {
    client.request(options, (error, body, status) => {
      if (error) {
        reject(new Error(`${options.method || 'GET'} ${options.path}: ${status} ${error.message}`))
      } else {
        resolve(body)
      }
    })
  })
}

function upload () {
  return new Promise((resolve, reject) => {
    client.upload(file, { name, description }, resolve, () => {}, (error) =>
      reject(new Error(`upload: ${error}`)))
  })
}

async function main () {
  const me = await call({ path: '/me' })
  assert.match(me.uri, /^\/users\/\d+$/)
  assert.strictEqual(typeof me.upload_quota.space.free, 'number')
  const uri = await upload()
  await call({ method: 'PUT', path: `${uri}/tags/${encodeURIComponent('first tag')}` })
  await call({ method: 'PUT', path: `${uri}/tags`, query: [{ name: 'second' }, { name: 'third' }] })
  const video = await call({ path: uri })
  assert.strictEqual(video.name, name)
  assert.strictEqual(video.description, description)
  assert.deepStrictEqual(video.tags.map((tag) => tag.name), ['first tag', 'second', 'third'])
  assert.strictEqual(video.upload.status, 'complete')
  console.log(uri.split('/').pop())
}

main().catch((error) => {
  console.error(error.message)
  process.exit(1)
})
