// xml_prefix_scan.cpp - whether a document uses a namespace prefix that no declaration in scope
// binds, read from its text: start tags are read, everything else is stepped over.
#include <vector>

#include "platform/shared/xml_prefix_scan_internal.h"

namespace onlineupload::platform {
namespace {

constexpr size_t kNone = std::u16string_view::npos;

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Just past the first closer at or after from; the text's end when there is none.
size_t After(std::u16string_view text, size_t from, std::u16string_view closer) {
  const size_t end = text.find(closer, from);
  return end == kNone ? text.size() : end + closer.size();
}

// Past a document type declaration at `at`, stepping over quoted strings, comments and
// processing instructions whole and the internal subset's brackets.
size_t AfterDocumentType(std::u16string_view text, size_t at) {
  int brackets = 0;
  for (size_t i = at + 2; i < text.size(); ++i) {
    const char16_t c = text[i];
    const std::u16string_view rest = text.substr(i);
    if (c == u'"' || c == u'\'')
      i = After(text, i + 1, std::u16string_view(&text[i], 1)) - 1;
    else if (rest.starts_with(u"<!--"))
      i = After(text, i + 4, u"-->") - 1;
    else if (rest.starts_with(u"<?"))
      i = After(text, i + 2, u"?>") - 1;
    else if (c == u'[')
      ++brackets;
    else if (c == u']')
      --brackets;
    else if (c == u'>' && brackets == 0)
      return i + 1;
  }
  return text.size();
}

struct StartTag {
  std::u16string_view name;
  std::vector<std::u16string_view> attributes;  // names, in order
  bool empty = false;                           // ended by "/>"
  size_t end = 0;                               // just past the tag
};

size_t NameEnd(std::u16string_view text, size_t i) {
  while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != u'/' && text[i] != u'>' &&
         text[i] != u'=')
    ++i;
  return i;
}

StartTag ReadStartTag(std::u16string_view text, size_t at) {
  StartTag tag;
  size_t i = NameEnd(text, at + 1);
  tag.name = text.substr(at + 1, i - at - 1);
  while (i < text.size()) {
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
    if (i >= text.size() || text[i] == u'>' || text[i] == u'/') break;
    const size_t nameEnd = NameEnd(text, i);
    tag.attributes.push_back(text.substr(i, nameEnd - i));
    const size_t quote = text.find_first_of(u"'\"", nameEnd);
    if (quote == kNone) break;
    i = After(text, quote + 1, std::u16string_view(&text[quote], 1));
  }
  tag.empty = i < text.size() && text[i] == u'/';
  tag.end = After(text, i, u">");
  return tag;
}

constexpr std::u16string_view kDeclarationPrefix = u"xmlns:";

bool IsNamespaceDeclaration(std::u16string_view name) {
  return name == u"xmlns" || name.starts_with(kDeclarationPrefix);
}

// The prefixes the declarations in scope bind, each with the depth of the element that declares
// it: its scope is that element and everything inside it.
class PrefixScope {
 public:
  void Enter(const StartTag& tag, size_t depth) {
    for (std::u16string_view name : tag.attributes) {
      if (name.starts_with(kDeclarationPrefix))
        declared.push_back({name.substr(kDeclarationPrefix.size()), depth});
    }
  }
  // Ends the scope of every declaration made at depth or deeper.
  void Leave(size_t depth) {
    while (!declared.empty() && declared.back().depth >= depth) declared.pop_back();
  }
  bool Binds(std::u16string_view prefix) const {
    if (prefix == u"xml") return true;
    for (const Declared& entry : declared) {
      if (entry.prefix == prefix) return true;
    }
    return false;
  }

 private:
  struct Declared {
    std::u16string_view prefix;
    size_t depth;
  };
  std::vector<Declared> declared;
};

bool IsBoundName(std::u16string_view name, const PrefixScope& scope) {
  const size_t colon = name.find(u':');
  if (colon == kNone) return true;
  const std::u16string_view local = name.substr(colon + 1);
  return colon > 0 && !local.empty() && local.find(u':') == kNone &&
         scope.Binds(name.substr(0, colon));
}

bool HasUnboundName(const StartTag& tag, const PrefixScope& scope) {
  if (!IsBoundName(tag.name, scope)) return true;
  for (std::u16string_view name : tag.attributes) {
    if (!IsNamespaceDeclaration(name) && !IsBoundName(name, scope)) return true;
  }
  return false;
}

}  // namespace

bool HasUnboundPrefix(std::u16string_view text) {
  PrefixScope scope;
  size_t open = 0;  // elements started and not yet ended
  for (size_t at = text.find(u'<'); at != kNone;) {
    const std::u16string_view rest = text.substr(at);
    size_t next = 0;
    if (rest.starts_with(u"<!--")) {
      next = After(text, at + 4, u"-->");
    } else if (rest.starts_with(u"<![CDATA[")) {
      next = After(text, at + 9, u"]]>");
    } else if (rest.starts_with(u"<?")) {
      next = After(text, at + 2, u"?>");
    } else if (rest.starts_with(u"<!")) {
      next = AfterDocumentType(text, at);
    } else if (rest.starts_with(u"</")) {
      next = After(text, at + 2, u">");
      if (open > 0) --open;
      scope.Leave(open);
    } else {
      const StartTag tag = ReadStartTag(text, at);
      scope.Enter(tag, open);
      if (HasUnboundName(tag, scope)) return true;
      if (tag.empty)
        scope.Leave(open);
      else
        ++open;
      next = tag.end;
    }
    at = text.find(u'<', next);
  }
  return false;
}

}  // namespace onlineupload::platform
