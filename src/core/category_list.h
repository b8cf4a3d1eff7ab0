// category_list.h - a service's loaded categories and the bounded copies hosts read them by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/abi_text.h"
#include "base/status.h"

namespace onlineupload {

class CategoryList {
 public:
  static constexpr size_t kTextCapacity = 4096;

  struct Category {
    std::u16string id;
    std::u16string name;
  };

  void Clear() { categories.clear(); }
  // An id or name that would not fit the host's buffer with its terminator leaves its category
  // out: the host would read it cut and unterminated.
  void Add(std::u16string id, std::u16string name) {
    if (id.size() >= kTextCapacity || name.size() >= kTextCapacity) return;
    categories.push_back(Category{std::move(id), std::move(name)});
  }
  int32_t Count() const { return static_cast<int32_t>(categories.size()); }
  const std::vector<Category>& All() const { return categories; }

  int32_t CopyId(uint32_t index, OU_WCHAR* buffer) const {
    return Copy(index, buffer, &Category::id);
  }
  int32_t CopyName(uint32_t index, OU_WCHAR* buffer) const {
    return Copy(index, buffer, &Category::name);
  }

 private:
  int32_t Copy(uint32_t index, OU_WCHAR* buffer, std::u16string Category::*text) const {
    if (index >= categories.size() || buffer == nullptr) return kStatusFail;
    // Writes all 4096 characters each time: a 5-character name is followed by 4091 zeros, so the
    // host's buffer must have the full capacity.
    CopyBounded(categories[index].*text, buffer, kTextCapacity);
    return kStatusOk;
  }

  std::vector<Category> categories;
};

}  // namespace onlineupload
