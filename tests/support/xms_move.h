// One XMS move request from its five fields, for tests that drive the
// emulated driver directly.
#pragma once
#include <cstdint>

#include "platform/xms_driver.h"

namespace rvtest {

inline platform::XmsResult XmsMoveRequest(platform::FarAddress entry, uint32_t length, uint16_t from,
                                          uint32_t fromOffset, uint16_t to, uint32_t toOffset) {
  platform::XmsMoveRecord record;
  record.Length = length;
  record.SourceHandle = from;
  record.SourceOffset = fromOffset;
  record.DestHandle = to;
  record.DestOffset = toOffset;
  return platform::XmsMove(entry, record);
}

}  // namespace rvtest
