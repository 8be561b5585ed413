// The reader's read-ahead against a plain model of a file: every read at
// the running position gives the bytes, the count, the Position and the
// sticky Truncated flag that reading the source directly would give.
#include <random>

#include "imagefiles/byte_reader.h"
#include "imagefiles/file_names.h"
#include "tests/imagefiles/image_files_support.h"
#include "tests/support/request_log.h"

namespace rvtest {
namespace {

// Two and a bit read-ahead blocks.
constexpr int64_t FileLength = 70000;

Bytes FileBytes() {
  std::mt19937 random(5);
  Bytes bytes(FileLength);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

enum class Op { Byte, Word, Next, At, Skip };
struct Step {
  Op What;
  int64_t Value = 0;  // bytes for Next and At, the distance for Skip
  int64_t Offset = 0;  // for At
};

// What a direct read of the source gives: zeros outside it, the count of
// bytes inside it, Truncated once a byte outside is asked for.
struct Model {
  const Bytes& File;
  int64_t Position = 0;
  bool Truncated = false;
  Bytes Read(int64_t offset, int64_t count, uint32_t& got) {
    Bytes out(size_t(count), 0);
    got = 0;
    for (int64_t i = 0; i < count; ++i) {
      const int64_t at = offset + i;
      if (at >= 0 && at < int64_t(File.size())) {
        out[size_t(i)] = File[size_t(at)];
        ++got;
      }
    }
    if (got < count) Truncated = true;
    Position = offset + count;
    return out;
  }
};

Bytes Apply(ByteReader& reader, const Step& step, uint32_t& got) {
  got = 0;
  switch (step.What) {
    case Op::Byte: return {NextByte(reader)};
    case Op::Word: {
      const uint16_t word = NextWord(reader);
      return {uint8_t(word), uint8_t(word >> 8)};
    }
    case Op::Next: {
      Bytes out(size_t(step.Value));
      got = ReadNext(reader, out);
      return out;
    }
    case Op::At: {
      Bytes out(size_t(step.Value));
      got = ReadAt(reader, step.Offset, out);
      return out;
    }
    case Op::Skip: SkipBytes(reader, step.Value); return {};
  }
  return {};
}

Bytes Expect(Model& model, const Step& step, uint32_t& got) {
  got = 0;
  uint32_t ignored = 0;
  switch (step.What) {
    case Op::Byte: return model.Read(model.Position, 1, ignored);
    case Op::Word: return model.Read(model.Position, 2, ignored);
    case Op::Next: return model.Read(model.Position, step.Value, got);
    case Op::At: return model.Read(step.Offset, step.Value, got);
    case Op::Skip:
      model.Position += step.Value;
      if (model.Position > int64_t(model.File.size())) model.Truncated = true;
      return {};
  }
  return {};
}

class ByteReaderTest : public ImageFileTest {
 protected:
  void Check(ByteReader& reader, const std::vector<Step>& steps) {
    const Bytes file = FileBytes();
    Model model{file};
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      uint32_t got = 0, expectedGot = 0;
      const Bytes bytes = Apply(reader, steps[i], got);
      ASSERT_EQ(bytes, Expect(model, steps[i], expectedGot));
      ASSERT_EQ(got, expectedGot);
      ASSERT_EQ(reader.Position, model.Position);
      ASSERT_EQ(reader.Truncated, model.Truncated);
    }
  }
  ByteReader OpenFile() {
    WriteFile(Path("bytes.bin"), FileBytes());
    return OpenImageFile(Path("bytes.bin"));
  }
};

const std::vector<Step> Scripts[] = {
    // Across block boundaries, back into a block already read, a direct
    // read moving the position, a read larger than a block.
    {{Op::Byte}, {Op::Word}, {Op::Next, 32760}, {Op::Next, 20}, {Op::Skip, -40}, {Op::Next, 60},
     {Op::At, 300, 65530}, {Op::Byte}, {Op::Next, 40000, 0}, {Op::Skip, -40001}, {Op::Word}},
    // Up to the last byte: not yet truncated; the next byte is.
    {{Op::Skip, FileLength - 3}, {Op::Word}, {Op::Byte}, {Op::Byte}, {Op::Skip, -2}, {Op::Byte}},
    // A word half past the end, a block cut by the end, reads beyond it.
    {{Op::Skip, FileLength - 1}, {Op::Word}, {Op::Skip, -100}, {Op::Next, 255}, {Op::Next, 10}, {Op::Byte}},
    // Before the start.
    {{Op::Skip, -3}, {Op::Word}, {Op::Byte}, {Op::Byte}, {Op::Next, 5}},
};

TEST_F(ByteReaderTest, ReadsAtThePositionGiveWhatTheSourceHolds) {
  const Bytes file = FileBytes();
  for (size_t s = 0; s < std::size(Scripts); ++s) {
    SCOPED_TRACE("script " + std::to_string(s));
    ByteReader fromFile = OpenFile();
    Check(fromFile, Scripts[s]);
    CloseReader(fromFile);
    ByteReader fromMemory = MemoryReader(file);
    Check(fromMemory, Scripts[s]);
  }
}

TEST_F(ByteReaderTest, ByteAtATimeReadsMakeOneRequestPerBlock) {
  ByteReader reader = OpenFile();
  StartRequestLog();
  const Bytes file = FileBytes();
  for (int64_t i = 0; i < FileLength; ++i) ASSERT_EQ(NextByte(reader), file[size_t(i)]) << i;
  EXPECT_FALSE(reader.Truncated);
  EXPECT_EQ(NextByte(reader), 0);
  EXPECT_TRUE(reader.Truncated);
  EXPECT_LE(machine::RequestCount(machine::Request::FileRead), 4u);
  CloseReader(reader);
}

}  // namespace
}  // namespace rvtest
