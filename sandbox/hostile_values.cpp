// hostile_values.cpp - the sandbox's hostile mode: the variants of hostile content and the pick of
// one per value handed out.
#include "sandbox/hostile_values.h"

#include <algorithm>

namespace onlineupload::sandbox {
namespace {

// Turns ordinary values into hostile ones and remembers each change. Apply and ApplyToAddress both
// lead to Change, which picks the variant, has MakeHostile or MakeHostileAddress build the text
// and records it with its base; BaseOf later leads from the changed value back to the base. The
// mode and the record are shared state under one mutex. The tables at the top link variants to
// names and list the kinds of value that can be changed.
std::string HugeText() {
  std::string text(kHostileHugeStart);
  while (text.size() < kHostileHugeLength) text += "0123456789abcdef";
  text.resize(kHostileHugeLength);
  return text;
}

}  // namespace

const std::vector<HostileVariantName>& HostileVariantTable() {
  static const std::vector<HostileVariantName> table = {
      {HostileVariant::kCrLfHeader, "crlf-header"},
      {HostileVariant::kLfHeader, "lf-header"},
      {HostileVariant::kCrHeader, "cr-header"},
      {HostileVariant::kQuotes, "quotes"},
      {HostileVariant::kPathSegments, "path-segments"},
      {HostileVariant::kQueryAndFragment, "query-fragment"},
      {HostileVariant::kPercent, "percent"},
      {HostileVariant::kNul, "nul"},
      {HostileVariant::kHuge, "huge"},
  };
  return table;
}

const std::vector<std::string>& HostileKinds() {
  static const std::vector<std::string> kinds = {
      "dailymotion.code",       "dailymotion.access_token", "dailymotion.refresh_token",
      "dailymotion.upload_url", "dailymotion.file_url",     "dailymotion.video_id",
      "facebook.code",          "facebook.access_token",    "facebook.video_id",
      "vimeo.request_token",    "vimeo.verifier",           "vimeo.access_token",
      "vimeo.ticket_id",        "vimeo.endpoint",           "vimeo.video_id",
      "youtube.code",           "youtube.access_token",     "youtube.refresh_token",
      "youtube.user_name",      "youtube.playlist_id",      "youtube.video_id",
  };
  return kinds;
}

std::optional<HostileVariant> HostileVariantNamed(std::string_view name) {
  for (const HostileVariantName& entry : HostileVariantTable()) {
    if (entry.name == name) return entry.variant;
  }
  return std::nullopt;
}

// The reverse of HostileVariantNamed over the same table; a variant without an entry gives empty
// text.
std::string_view HostileVariantNameOf(HostileVariant variant) {
  for (const HostileVariantName& entry : HostileVariantTable()) {
    if (entry.variant == variant) return entry.name;
  }
  return "";
}

std::optional<HostileMode> ParseHostileMode(std::string_view text) {
  HostileMode mode;
  // "all" is recognised only on its own; inside a list it is looked up as a variant name and
  // refuses the whole text.
  if (text == "all") {
    for (const HostileVariantName& entry : HostileVariantTable())
      mode.variants.push_back(entry.variant);
    return mode;
  }
  while (!text.empty()) {
    const size_t comma = text.find(',');
    // Without a further comma the length is npos and substr takes the rest. One unknown or empty
    // name refuses the whole list, so "quotes,,nul" gives nullopt. Repeated names are kept and
    // come up more often in the rotation.
    const auto variant = HostileVariantNamed(text.substr(0, comma));
    if (!variant) return std::nullopt;
    mode.variants.push_back(*variant);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Empty text is refused, since a mode without variants means that hostile mode is off.
  if (mode.variants.empty()) return std::nullopt;
  return mode;
}

std::string MakeHostile(HostileVariant variant, std::string_view base) {
  const std::string value(base);
  const std::string header = std::string(kHostileHeaderName) + ": ";
  switch (variant) {
    case HostileVariant::kCrLfHeader:
      return value + "\r\n" + header + "crlf";
    case HostileVariant::kLfHeader:
      return value + "\n" + header + "lf";
    case HostileVariant::kCrHeader:
      return value + "\r" + header + "cr";
    case HostileVariant::kQuotes:
      return value + "\"'\"";
    case HostileVariant::kPathSegments:
      return "../" + value + "/../..";
    case HostileVariant::kQueryAndFragment:
      return value + "?x=1&y=2#fragment";
    case HostileVariant::kPercent:
      // The percent sequences are literal text that turns into CR and LF only if a reader decodes
      // it; the last "%" has no digits after it.
      return value + "%0D%0A" + std::string(kHostileHeaderName) + ":%20percent%";
    case HostileVariant::kNul:
      // Built from a count and a character, because a NUL in a C string literal would end the text
      // there.
      return value + std::string(1, '\0') + header + "nul";
    case HostileVariant::kHuge:
      return value + HugeText();
  }
  return value;
}

std::string MakeHostileAddress(HostileVariant variant, std::string_view address) {
  const size_t scheme = address.find("://");
  // The search starts behind "://", whose slashes would otherwise pass for the start of the path.
  const size_t pathStart = address.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  const size_t queryStart = address.find('?', pathStart == std::string_view::npos ? 0 : pathStart);
  const size_t insertAt = queryStart == std::string_view::npos ? address.size() : queryStart;
  return std::string(address.substr(0, insertAt)) + "/" + MakeHostile(variant, "h") +
         std::string(address.substr(insertAt));
}

void HostileValues::SetMode(HostileMode newMode) {
  std::lock_guard<std::mutex> lock(mutex);
  mode = std::move(newMode);
  // Emptying the record also restarts the rotation of variants, and BaseOf no longer knows values
  // from before.
  handedOut.clear();
}

bool HostileValues::On() const {
  std::lock_guard<std::mutex> lock(mutex);
  return !mode.variants.empty();
}

std::string HostileValues::Apply(std::string_view kind, std::string value) {
  return Change(kind, std::move(value), false);
}

std::string HostileValues::ApplyToAddress(std::string_view kind, std::string address) {
  return Change(kind, std::move(address), true);
}

std::string HostileValues::Change(std::string_view kind, std::string value, bool address) {
  // Held from the count to the push_back, so two threads cannot take the same turn. On() locks the
  // same mutex and must not be called from here.
  std::lock_guard<std::mutex> lock(mutex);
  const auto listed = [&](const std::vector<std::string>& kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  if (mode.variants.empty() || !listed(HostileKinds())) return value;
  // An empty list of kinds means no restriction.
  if (!mode.kinds.empty() && !listed(mode.kinds)) return value;
  const size_t earlier = static_cast<size_t>(std::count_if(
      handedOut.begin(), handedOut.end(), [&](const HostileValue& v) { return v.kind == kind; }));
  // Each kind rotates on its own: with the variants quotes and nul, the first "youtube.code" gets
  // quotes, the second nul, the third quotes again, whatever other kinds were handed out between.
  const HostileVariant variant = mode.variants[earlier % mode.variants.size()];
  // Has to be built before value is moved into the record on the next line.
  std::string changed = address ? MakeHostileAddress(variant, value) : MakeHostile(variant, value);
  HostileValue handed{std::string(kind), variant, std::move(value), std::move(changed)};
  handedOut.push_back(handed);
  return handed.value;
}

std::vector<HostileValue> HostileValues::HandedOut() const {
  std::lock_guard<std::mutex> lock(mutex);
  return handedOut;
}

// Both kind and value must match. nullopt also covers values that were handed out unchanged, as
// Change does not record those.
std::optional<std::string> HostileValues::BaseOf(std::string_view kind,
                                                 std::string_view value) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const HostileValue& handed : handedOut) {
    if (handed.kind == kind && handed.value == value) return handed.base;
  }
  return std::nullopt;
}

}  // namespace onlineupload::sandbox
