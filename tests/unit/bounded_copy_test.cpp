// bounded_copy_test.cpp - the bounded copies into hosts' buffers write nothing past the capacity.
#include <gtest/gtest.h>

#include <string>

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

TEST(BoundedCopyTest, CategoryTextsStopAtTheirCapacity) {
  constexpr size_t kCapacity = CategoryList::kTextCapacity;
  ASSERT_EQ(kCapacity, 4096u);
  CategoryList list;
  for (size_t length : {kCapacity - 1, kCapacity, kCapacity + 1})
    list.Add(std::u16string(length, u'i'), std::u16string(length, u'n'));
  for (uint32_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    GuardedBuffer<OU_WCHAR> id(kCapacity, kFill);
    GuardedBuffer<OU_WCHAR> name(kCapacity, kFill);
    EXPECT_EQ(list.CopyId(index, id.Data()), 0);
    EXPECT_EQ(list.CopyName(index, name.Data()), 0);
    EXPECT_EQ(id[kCapacity - 2], u'i');
    EXPECT_EQ(name[kCapacity - 1], index == 0 ? 0 : u'n');
    EXPECT_TRUE(id.GuardIntact());
    EXPECT_TRUE(name.GuardIntact());
  }
  GuardedBuffer<OU_WCHAR> beyond(kCapacity, kFill);
  EXPECT_EQ(list.CopyName(3, beyond.Data()), static_cast<int32_t>(0x80004005u));
  EXPECT_EQ(beyond[0], kFill);
}

}  // namespace
}  // namespace onlineupload
