// bounded_copy_test.cpp - the bounded copies into hosts' buffers write nothing past the capacity.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/abi_text.h"
#include "core/category_list.h"
#include "support/guarded_buffer.h"

namespace onlineupload {
namespace {

using testing::GuardedBuffer;

constexpr OU_WCHAR kFill = 0x2323;

// Texts of capacity - 1, capacity and capacity + 1 characters: the first is terminated, the
// others fill the capacity exactly, and none reaches the guard.
TEST(BoundedCopyTest, FillsAtMostTheCapacityAndZeroFillsTheRest) {
  constexpr size_t kCapacity = 8;
  for (size_t length : {size_t{0}, size_t{3}, kCapacity - 1, kCapacity, kCapacity + 1}) {
    SCOPED_TRACE(length);
    std::u16string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + i);
    GuardedBuffer<OU_WCHAR> buffer(kCapacity, kFill);
    CopyBounded(text, buffer.Data(), kCapacity);
    for (size_t i = 0; i < kCapacity; ++i) {
      EXPECT_EQ(buffer[i], i < length ? static_cast<OU_WCHAR>(text[i]) : 0) << i;
    }
    EXPECT_TRUE(buffer.GuardIntact());
  }
}

// A category whose id or name would fill the host's 4096 characters with no room for the
// terminator is left out; the others keep their order and copy terminated.
TEST(BoundedCopyTest, ACategoryTextThatWouldNotFitLeavesItsCategoryOut) {
  constexpr size_t kCapacity = CategoryList::kTextCapacity;
  ASSERT_EQ(kCapacity, 4096u);
  const struct {
    size_t idLength;
    size_t nameLength;
    bool listed;
  } entries[] = {
      {kCapacity - 1, kCapacity - 1, true},  {kCapacity, 1, false}, {1, kCapacity, false},
      {kCapacity + 1, kCapacity + 1, false}, {2, 3, true},
  };
  CategoryList list;
  std::vector<size_t> listed;
  for (size_t i = 0; i < std::size(entries); ++i) {
    list.Add(std::u16string(entries[i].idLength, u'i'),
             std::u16string(entries[i].nameLength, u'n'));
    if (entries[i].listed) listed.push_back(i);
  }
  ASSERT_EQ(list.Count(), static_cast<int32_t>(listed.size()));
  for (uint32_t index = 0; index < listed.size(); ++index) {
    SCOPED_TRACE(index);
    GuardedBuffer<OU_WCHAR> id(kCapacity, kFill);
    GuardedBuffer<OU_WCHAR> name(kCapacity, kFill);
    EXPECT_EQ(list.CopyId(index, id.Data()), 0);
    EXPECT_EQ(list.CopyName(index, name.Data()), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(id.Data())),
              std::u16string(entries[listed[index]].idLength, u'i'));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.Data())),
              std::u16string(entries[listed[index]].nameLength, u'n'));
    EXPECT_TRUE(id.GuardIntact());
    EXPECT_TRUE(name.GuardIntact());
  }
  GuardedBuffer<OU_WCHAR> beyond(kCapacity, kFill);
  EXPECT_EQ(list.CopyName(list.Count(), beyond.Data()), static_cast<int32_t>(0x80004005u));
  EXPECT_EQ(beyond[0], kFill);
}

}  // namespace
}  // namespace onlineupload
