// VGA registers reached through I/O ports.
//
//   3DAh  read   input status 1: bit 3 vertical retrace, bit 0 display
//                disabled (also set during the retrace). Each read is a poll
//                of the program, where emulated time passes.
//   3C7h  write  DAC read index: the next 3C9h reads start at this entry
//   3C8h  write  DAC write index: the next 3C9h writes start at this entry
//   3C9h  r/w    DAC data: red, green, blue in turn, 6 bits each; the index
//                advances after blue, 255 wrapping to 0
//
// Any other port reads FFh (nothing answers) and ignores writes.
#include "machine/adapter.h"
#include "machine/machine.h"
#include "platform/ports.h"

namespace machine {

namespace {

constexpr uint8_t DisplayDisabledBit = 0x01;
constexpr uint8_t DacComponentMask = 0x3F;
constexpr uint8_t FloatingBus = 0xFF;

// The component a data transfer reaches, then a step to the next one: after
// blue the entry index moves on (uint8_t, so 255 wraps to 0).
uint8_t& NextDacComponent(uint8_t& index, uint8_t& component) {
  uint8_t& slot = Adapter().Dac[size_t{index} * 3 + component];
  if (++component == 3) {
    component = 0;
    ++index;
  }
  return slot;
}

uint8_t ReadInputStatus() {
  Poll(PollCost, Waiting::Retrace);
  return InRetrace() ? static_cast<uint8_t>(platform::RetraceBit | DisplayDisabledBit) : uint8_t{0};
}

}  // namespace

}  // namespace machine

namespace platform {

uint8_t InPort(uint16_t port) {
  using machine::Request;
  auto& adapter = machine::Adapter();
  switch (port) {
    case PortInputStatus1: {
      machine::LogRequest(Request::PortIn3DA);
      return machine::ReadInputStatus();
    }
    case PortDacData: {
      const uint8_t index = adapter.DacReadIndex;
      const uint8_t value = machine::NextDacComponent(adapter.DacReadIndex, adapter.DacReadComponent);
      machine::LogRequest(Request::PortInDacData, index, value);
      return value;
    }
    default:
      machine::LogRequest(Request::PortOther, port);
      return machine::FloatingBus;
  }
}

void OutPort(uint16_t port, uint8_t value) {
  using machine::Request;
  auto& adapter = machine::Adapter();
  switch (port) {
    case PortDacReadIndex:
      machine::LogRequest(Request::PortOutDacReadIndex, value);
      adapter.DacReadIndex = value;
      adapter.DacReadComponent = 0;
      break;
    case PortDacWriteIndex:
      machine::LogRequest(Request::PortOutDacWriteIndex, value);
      adapter.DacWriteIndex = value;
      adapter.DacWriteComponent = 0;
      break;
    case PortDacData:
      machine::LogRequest(Request::PortOutDacData, value);
      machine::NextDacComponent(adapter.DacWriteIndex, adapter.DacWriteComponent) = value & machine::DacComponentMask;
      break;
    default:
      machine::LogRequest(Request::PortOther, port, value);
      break;
  }
}

}  // namespace platform
