// dashboard_style.cpp - the dashboard's stylesheet and the script that reloads the page when new
// videos or requests arrive (unless a video is playing).
#include "sandbox/dashboard_style.h"

namespace onlineupload::sandbox {

// Holds the two texts that style the dashboard and keep it current in the browser. The stylesheet
// is sent as "/dashboard.css", and its class names have to match those written by the page
// builder, including the badge classes named after services. The script is placed inside the page
// itself and polls "/state.json".
const char* const kDashboardStylesheet = R"css(
body { font: 14px/1.45 system-ui, sans-serif; margin: 0; background: #f4f5f7; color: #1d2330; }
header { background: #1d2330; color: #fff; padding: 12px 24px; display: flex; gap: 24px; align-items: baseline; }
header h1 { font-size: 18px; margin: 0; }
header a { color: #9cc4ff; }
main { padding: 16px 24px; }
h2 { font-size: 16px; margin: 24px 0 8px; }
.videos { display: grid; grid-template-columns: repeat(auto-fill, minmax(340px, 1fr)); gap: 16px; }
.video { background: #fff; border-radius: 8px; padding: 12px; box-shadow: 0 1px 3px rgba(0,0,0,.12); }
.video h3 { margin: 0 0 6px; font-size: 15px; overflow-wrap: anywhere; }
.video video { width: 100%; max-height: 220px; background: #000; border-radius: 4px; }
.badge { display: inline-block; padding: 1px 8px; border-radius: 10px; font-size: 12px; color: #fff; background: #56627a; }
.badge.dailymotion { background: #0066dc; } .badge.facebook { background: #1877f2; }
.badge.vimeo { background: #1ab7ea; } .badge.youtube { background: #e62117; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 2px 12px; margin: 8px 0; }
dt { color: #56627a; } dd { margin: 0; overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; background: #fff; }
th, td { text-align: left; vertical-align: top; padding: 4px 8px; border-bottom: 1px solid #e1e4ea; }
th { background: #e9ecf1; position: sticky; top: 0; }
td.wrap, pre { white-space: pre-wrap; word-break: break-all; }
pre { margin: 0; font: 12px/1.4 ui-monospace, monospace; max-width: 60em; }
details summary { cursor: pointer; color: #0b57d0; }
.status-ok { color: #137333; } .status-error { color: #b3261e; font-weight: 600; }
.filter a { margin-right: 10px; } .filter a.chosen { font-weight: 700; text-decoration: none; color: #1d2330; }
.empty { color: #56627a; font-style: italic; }
)css";

// The first poll only records the counts, for example "3/17"; a later "3/18" reloads the page
// unless a video is running. Both counts are in the text, so a change in either is noticed. A
// failed fetch is ignored and leaves known as it was, so the polling outlasts a restart of the
// sandbox. The text stands inside a script element and must not contain that element's closing
// tag.
const char* const kDashboardRefreshScript = R"js(
(function () {
  var known = null;
  function playing() {
    return Array.prototype.some.call(document.querySelectorAll('video'),
                                     function (v) { return !v.paused && !v.ended; });
  }
  function poll() {
    fetch('/state.json', {cache: 'no-store'}).then(function (r) { return r.json(); }).then(function (s) {
      var now = s.videos + '/' + s.requests;
      if (known !== null && now !== known && !playing()) location.reload();
      known = now;
    }).catch(function () {});
  }
  poll();
  setInterval(poll, 2000);
})();
)js";

}  // namespace onlineupload::sandbox
