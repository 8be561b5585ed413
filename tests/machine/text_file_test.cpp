// Whole files read under a size limit: the limit itself is allowed.
#include "machine/text_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace rvtest {
namespace {

TEST(TextFile, AFileOfExactlyTheLimitIsReadAndOneByteMoreIsRefused) {
  TempDir dir{"rv_text_file"};
  std::string error;
  const auto exact = machine::ReadTextFile(dir.Write("exact", "12345678"), 8, "exact", error);
  ASSERT_TRUE(exact) << error;
  EXPECT_EQ(*exact, "12345678");

  EXPECT_FALSE(machine::ReadTextFile(dir.Write("over", "123456789"), 8, "over", error));
  EXPECT_EQ(error, "over is larger than 8 bytes");
}

}  // namespace
}  // namespace rvtest
