// hostile_values.h - the sandbox's hostile mode: the tokens, codes, ids and names it hands out
// carry line breaks with a fake header line, quotes, path and query characters, dot segments,
// percent signs, a zero byte, or 64 KiB of text, one variant of a small table per value.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::sandbox {

enum class HostileVariant {
  kCrLfHeader,        // CR LF and a fake header line
  kLfHeader,          // a lone LF and a fake header line
  kCrHeader,          // a lone CR and a fake header line
  kQuotes,            // double and single quotes
  kPathSegments,      // "/" and ".." segments around the value
  kQueryAndFragment,  // "?", "&", "=" and "#"
  kPercent,           // percent escapes of CR, LF and a blank, and a lone "%"
  kNul,               // a zero byte and a fake header line
  kHuge,              // 64 KiB of text after the value
};

// The name of the header line that the line-breaking variants try to add.
inline constexpr std::string_view kHostileHeaderName = "X-Hostile";
// The length of the text the huge variant appends, and how that text starts.
inline constexpr size_t kHostileHugeLength = 64 * 1024;
inline constexpr std::string_view kHostileHugeStart = "HUGE-";

struct HostileVariantName {
  HostileVariant variant;
  std::string_view name;  // e.g. "crlf-header", as the sandbox program's --hostile takes it
};
const std::vector<HostileVariantName>& HostileVariantTable();
std::optional<HostileVariant> HostileVariantNamed(std::string_view name);
std::string_view HostileVariantNameOf(HostileVariant variant);

// base with the variant's content (base stays inside, so distinct bases stay distinct).
std::string MakeHostile(HostileVariant variant, std::string_view base);
// An address ("scheme://host/path?query") with one more path segment, the variant's content,
// standing raw behind its path: "http://h/upload?q" becomes "http://h/upload/" + content + "?q".
std::string MakeHostileAddress(HostileVariant variant, std::string_view address);

// The kinds of value the hostile mode changes ("service.kind"): those the uploaders send back.
const std::vector<std::string>& HostileKinds();

struct HostileMode {
  std::vector<HostileVariant> variants;  // empty: the normal mode
  // The kinds of value to change, some of HostileKinds(); empty: all of them.
  std::vector<std::string> kinds;
};

// "all" (every variant of the table) or a comma-separated list of variant names; nullopt for a
// name the table lacks.
std::optional<HostileMode> ParseHostileMode(std::string_view text);

// One hostile value handed out.
struct HostileValue {
  std::string kind;
  HostileVariant variant;
  std::string base;   // the value the normal mode would have handed out
  std::string value;  // what was handed out
};

// The mode a sandbox runs in, and the values it changed (thread-safe).
class HostileValues {
 public:
  void SetMode(HostileMode mode);  // also forgets the values handed out so far
  bool On() const;
  // value, or in the hostile mode for a kind it changes, value with hostile content: the
  // n-th value of a kind takes the n-th variant of the mode (from the first again after the
  // last), so each value picks its own.
  std::string Apply(std::string_view kind, std::string value);
  // The same for an address the sandbox hands out, through MakeHostileAddress.
  std::string ApplyToAddress(std::string_view kind, std::string address);
  std::vector<HostileValue> HandedOut() const;
  // The base of a value of that kind handed out, for a service that looks the base up.
  std::optional<std::string> BaseOf(std::string_view kind, std::string_view value) const;

 private:
  mutable std::mutex mutex;
  HostileMode mode;
  std::vector<HostileValue> handedOut;

  std::string Change(std::string_view kind, std::string value, bool address);
};

}  // namespace onlineupload::sandbox
