#!/usr/bin/python3
"""oauth_session_test.py CLI - a standard OAuth 2.0 client against the sandbox's Dailymotion on
today's API: requests-oauthlib's OAuth2Session runs the code grant with its state and a refresh,
then plain requests uploads a file and publishes it. Run with Debian's python3 and its
python3-requests-oauthlib package; a missing package fails the test."""
import html
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse

try:
    import requests
    from oauthlib.oauth2.rfc6749.errors import MismatchingStateError
    from requests_oauthlib import OAuth2Session
except ImportError as missing:
    sys.exit("FAIL: install Debian's python3-requests-oauthlib: %s" % missing)

AUTHORIZE = "https://www.dailymotion.com/oauth/authorize"
TOKEN = "https://api.dailymotion.com/oauth/token"
API = "https://api.dailymotion.com"
REDIRECT = "https://www.dailymotion.com/en"


def fail(message):
    sys.exit("FAIL: " + message)


def start_sandbox(cli, work):
    out = open(os.path.join(work, "sandbox.out"), "w+")
    process = subprocess.Popen([cli, "sandbox", "--proxy-port", "0"], stdout=out,
                               stderr=subprocess.DEVNULL)
    for _ in range(100):
        out.seek(0)
        text = out.read()
        if "# dailymotion: API key" in text and "# proxy on" in text:
            return process, text
        time.sleep(0.1)
    process.kill()
    fail("the sandbox printed nothing")


def setting(banner, pattern):
    found = re.search(pattern, banner, re.MULTILINE)
    if not found:
        fail("no %s in the sandbox's banner" % pattern)
    return found.group(1)


def consent(authorization_url, allow=True):
    """The browser's part: the consent page, then the decision link, up to the redirect."""
    page = requests.get(authorization_url, timeout=10)
    if page.status_code != 200:
        fail("the authorization page answers %d: %s" % (page.status_code, page.text))
    wanted = 'allow[^"]*' if allow else "deny"
    link = re.search(r'<a id="%s" href="([^"]+)"' % wanted, page.text)
    if not link:
        fail("no choice on the consent page: " + page.text)
    decision = urllib.parse.urljoin(authorization_url, html.unescape(link.group(1)))
    answer = requests.get(decision, allow_redirects=False, timeout=10)
    location = answer.headers.get("Location", "")
    if not location.startswith(REDIRECT + "?"):
        fail("the decision leads to %r (status %d)" % (location, answer.status_code))
    return location


def main():
    cli = sys.argv[1]
    work = tempfile.mkdtemp()
    process = None
    try:
        process, banner = start_sandbox(cli, work)
        key = setting(banner, r"^# dailymotion: API key (\S+),")
        secret = setting(banner, r"^# dailymotion: API key \S+, secret (\S+),")
        os.environ["HTTPS_PROXY"] = "http://127.0.0.1:" + setting(banner, r"^# proxy on 127\.0\.0\.1:(\d+)")
        os.environ["NO_PROXY"] = "127.0.0.1"
        os.environ["REQUESTS_CA_BUNDLE"] = setting(banner, r"^export ONLINEUPLOAD_CA_BUNDLE=(\S+)$")
        dashboard = setting(banner, r"^# dashboard: (\S+)$")

        # The code grant with its state: a redirect of another sign-in is refused.
        session = OAuth2Session(key, redirect_uri=REDIRECT, scope=["manage_videos"])
        url, state = session.authorization_url(AUTHORIZE)
        redirect = consent(url)
        stranger = OAuth2Session(key, redirect_uri=REDIRECT, scope=["manage_videos"], state="other")
        try:
            stranger.fetch_token(TOKEN, client_secret=secret, authorization_response=redirect)
            fail("a redirect with another state was taken")
        except MismatchingStateError:
            pass
        token = session.fetch_token(TOKEN, client_secret=secret, authorization_response=redirect)
        if token.get("scope") not in (["manage_videos"], "manage_videos") or not token.get("refresh_token"):
            fail("token answer: %r" % token)
        denied = consent(OAuth2Session(key, redirect_uri=REDIRECT, scope=["manage_videos"])
                         .authorization_url(AUTHORIZE)[0], allow=False)
        if "error=access_denied" not in denied:
            fail("the denial leads to " + denied)

        # The refresh gives a new access token that works.
        first = token["access_token"]
        token = session.refresh_token(TOKEN, client_id=key, client_secret=secret)
        if token["access_token"] == first:
            fail("the refresh gave the same access token")
        me = session.get(API + "/me", params={"fields": "id,screenname"}, timeout=10).json()
        if me != {"id": "x1d3m0u", "screenname": "Demo User"}:
            fail("/me: %r" % me)

        # The upload chain: an upload address, the file as multipart part "file", one publish.
        address = session.get(API + "/file/upload", timeout=10).json()["upload_url"]
        content = os.urandom(50000)
        posted = requests.post(address, files={"file": ("clip.mp4", content)}, timeout=10)
        file_url = posted.json().get("url")
        if posted.status_code != 200 or not file_url:
            fail("the upload answered %d: %s" % (posted.status_code, posted.text))
        fields = {"url": file_url, "title": "requests-oauthlib", "channel": "tech",
                  "tags": "client,test", "published": "true"}
        refused = session.post(API + "/me/videos", data=fields, timeout=10)
        if refused.status_code != 400 or refused.json()["error"]["type"] != "missing_required_parameter":
            fail("a publish without is_created_for_kids: %d %s" % (refused.status_code, refused.text))
        fields["is_created_for_kids"] = "false"
        created = session.post(API + "/me/videos", data=fields, params={"fields": "id,channel"},
                               timeout=10)
        video = created.json()
        if created.status_code != 200 or video.get("channel") != "tech":
            fail("publish: %d %s" % (created.status_code, created.text))
        videos = requests.get(dashboard + "videos.json", timeout=10).json()
        stored = [v for v in videos if v["id"] == video["id"]]
        if len(stored) != 1 or stored[0]["metadata"].get("generation") != "current" or stored[0]["size"] != len(content):
            fail("the sandbox holds %r" % stored)
        print("requests-oauthlib: code grant with state, refresh, upload and publish on", video["id"])
    finally:
        if process:
            process.terminate()
            process.wait()


if __name__ == "__main__":
    main()
