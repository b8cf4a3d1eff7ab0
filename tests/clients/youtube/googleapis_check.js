// googleapis_check.js - Google's own Node.js client against the sandbox (through its proxy, with
// its CA): the consent, the code exchange with PKCE, a token refresh, channels.list,
// videoCategories.list, videos.insert with a media body, playlists.insert, playlistItems.insert.
// Prints one JSON line with what the service answered; any refusal fails the run. Run by
// tests/clients/youtube_client_test.sh.
'use strict';
const fs = require('fs');
const {google} = require('googleapis');
const {request} = require('gaxios');

const [clientId, clientSecret, videoPath] = process.argv.slice(2);
const redirectUri = 'http://127.0.0.1:5000/';

function fail(message) {
  console.error(message);
  process.exit(1);
}

// The browser: the consent page, its first Allow link, the redirect back with the code.
async function consent(authorizeUrl) {
  const page = await request({url: authorizeUrl, responseType: 'text'});
  const link = /id="allow-[^"]*" href="([^"]*)"/.exec(page.data);
  if (!link) fail('no Allow link on the consent page');
  const decision = new URL(link[1].replace(/&amp;/g, '&'), authorizeUrl).toString();
  const answer = await request({
    url: decision, redirect: 'manual', responseType: 'text', validateStatus: () => true});
  const location = answer.headers.get ? answer.headers.get('location') : answer.headers.location;
  if (!location || !location.startsWith(redirectUri)) fail('no redirect to the loopback: ' + location);
  return new URL(location).searchParams.get('code');
}

async function main() {
  const signIn = new google.auth.OAuth2(clientId, clientSecret, redirectUri);
  const {codeVerifier, codeChallenge} = await signIn.generateCodeVerifierAsync();
  const authorizeUrl = signIn.generateAuthUrl({
    access_type: 'offline',
    scope: ['https://www.googleapis.com/auth/youtube'],
    code_challenge: codeChallenge,
    code_challenge_method: 'S256',
    state: 'check-state',
  });
  const code = await consent(authorizeUrl);
  const {tokens} = await signIn.getToken({code, codeVerifier});
  if (!tokens.refresh_token) fail('the exchange gave no refresh token');

  // A client holding only the refresh token refreshes before its first call.
  const auth = new google.auth.OAuth2(clientId, clientSecret, redirectUri);
  auth.setCredentials({refresh_token: tokens.refresh_token});
  const youtube = google.youtube({version: 'v3', auth});
  const channels = await youtube.channels.list({part: ['snippet', 'status'], mine: true});
  const refreshed = auth.credentials.access_token;
  if (!refreshed || refreshed === tokens.access_token) fail('no refreshed access token');
  const categories = await youtube.videoCategories.list({part: ['snippet'], regionCode: 'US'});
  const video = await youtube.videos.insert({
    part: ['snippet', 'status'],
    requestBody: {
      snippet: {title: 'Client "check" ✓', description: 'from googleapis', tags: ['a', 'b'],
                categoryId: '22'},
      status: {privacyStatus: 'unlisted'},
    },
    media: {mimeType: 'video/mp4', body: fs.createReadStream(videoPath)},
  });
  const playlist = await youtube.playlists.insert({
    part: ['snippet', 'status'],
    requestBody: {snippet: {title: 'Client list'}, status: {privacyStatus: 'private'}},
  });
  const item = await youtube.playlistItems.insert({
    part: ['snippet'],
    requestBody: {snippet: {playlistId: playlist.data.id,
                            resourceId: {kind: 'youtube#video', videoId: video.data.id}}},
  });
  console.log(JSON.stringify({
    channel: channels.data.items[0].id,
    longUploads: channels.data.items[0].status.longUploadsStatus,
    categories: categories.data.items.length,
    video: video.data.id,
    title: video.data.snippet.title,
    privacy: video.data.status.privacyStatus,
    playlist: playlist.data.id,
    itemVideo: item.data.snippet.resourceId.videoId,
  }));
}

main().catch((error) => fail('client call failed: ' + (error.response ?
    error.response.status + ' ' + JSON.stringify(error.response.data) : error.stack)));
