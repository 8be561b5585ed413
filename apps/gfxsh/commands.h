// How gfxsh commands are declared. Each subsystem has one file with one
// table of commands; most entries are Procedure<F>("Name", {"arg", ...},
// "what it does"), whose argument kinds and result come from F's own
// signature. The same entry checks a call's arguments and answers `help`. A procedure
// that needs more (a buffer passed as offset and segment) gets a small
// hand-written adapter over Call.
#pragma once
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/realmode.h"

namespace gfxsh {

// Integers are kept wide; a 16-bit argument accepts -32768..65535 so that
// &HFFFF can be written for -1, and is wrapped to 16 bits on the way in.
enum class ArgKind { Int16, UInt16, Int32, Real, Text, Buffer };

using Value = std::variant<int64_t, double, std::string>;

// A value as a script writes it: a string in double quotes, a quote in it
// doubled.
std::string Format(const Value& value);

struct BufferRef {
  platform::FarAddress Address;
  std::span<uint8_t> Bytes;
};

class Call;
// Bytes a buffer argument needs for this call (the other arguments are set).
using BufferSize = uint32_t (*)(const Call&);

struct Param {
  std::string_view Name;
  ArgKind Kind = ArgKind::Int16;
  bool InOut = false;
  BufferSize Size = nullptr;  // buffers only; null: a whole 64 KB segment
};

struct Command {
  std::string_view Name;
  std::vector<Param> Params;
  void (*Run)(Call&) = nullptr;
  bool Returns = false;       // gives a result that `name = ...` can keep
  std::string_view Summary;  // one line for `help NAME`
};

// One call's arguments, already checked against the command's parameters,
// and what the call gives back.
class Call {
 public:
  explicit Call(std::vector<Value> arguments) : arguments_(std::move(arguments)), buffers_(arguments_.size()) {}
  void AttachBuffer(size_t i, BufferRef buffer) { buffers_[i] = buffer; }

  int64_t Integer(size_t i) const { return std::get<int64_t>(arguments_[i]); }
  // Explicit wrap: the low 16 bits, read as two's complement.
  int16_t Int16(size_t i) const { return static_cast<int16_t>(UInt16(i)); }
  uint16_t UInt16(size_t i) const { return static_cast<uint16_t>(Integer(i) & 0xFFFF); }
  int32_t Int32(size_t i) const { return static_cast<int32_t>(static_cast<uint32_t>(Integer(i) & 0xFFFF'FFFF)); }
  double Real(size_t i) const;
  const std::string& Text(size_t i) const { return std::get<std::string>(arguments_[i]); }
  const BufferRef& Buffer(size_t i) const { return buffers_[i]; }

  void Return(Value value) { result_ = std::move(value); }
  void Update(size_t i, int64_t value) { updates_.emplace_back(i, value); }

  const std::optional<Value>& Result() const { return result_; }
  const std::vector<std::pair<size_t, int64_t>>& Updates() const { return updates_; }

 private:
  std::vector<Value> arguments_;
  std::vector<BufferRef> buffers_;  // indexed like the arguments; empty entries elsewhere
  std::optional<Value> result_;
  std::vector<std::pair<size_t, int64_t>> updates_;
};

inline double Call::Real(size_t i) const {
  if (const auto* integer = std::get_if<int64_t>(&arguments_[i])) return static_cast<double>(*integer);
  return std::get<double>(arguments_[i]);
}

// --- Argument conversion by C++ parameter type -----------------------------

template <typename T>
struct ArgTraits;
template <>
struct ArgTraits<int16_t> {
  static constexpr ArgKind Kind = ArgKind::Int16;
  static int16_t Get(const Call& call, size_t i) { return call.Int16(i); }
};
template <>
struct ArgTraits<uint16_t> {
  static constexpr ArgKind Kind = ArgKind::UInt16;
  static uint16_t Get(const Call& call, size_t i) { return call.UInt16(i); }
};
template <>
struct ArgTraits<int32_t> {
  static constexpr ArgKind Kind = ArgKind::Int32;
  static int32_t Get(const Call& call, size_t i) { return call.Int32(i); }
};
template <>
struct ArgTraits<double> {
  static constexpr ArgKind Kind = ArgKind::Real;
  static double Get(const Call& call, size_t i) { return call.Real(i); }
};
template <>
struct ArgTraits<std::string> {
  static constexpr ArgKind Kind = ArgKind::Text;
  static std::string Get(const Call& call, size_t i) { return call.Text(i); }
};
template <>
struct ArgTraits<std::string_view> {
  static constexpr ArgKind Kind = ArgKind::Text;
  static std::string_view Get(const Call& call, size_t i) { return call.Text(i); }
};
template <>
struct ArgTraits<std::span<uint8_t>> {
  static constexpr ArgKind Kind = ArgKind::Buffer;
  static std::span<uint8_t> Get(const Call& call, size_t i) { return call.Buffer(i).Bytes; }
};
template <>
struct ArgTraits<std::span<const uint8_t>> {
  static constexpr ArgKind Kind = ArgKind::Buffer;
  static std::span<const uint8_t> Get(const Call& call, size_t i) { return call.Buffer(i).Bytes; }
};

// A non-const reference parameter is in-out: its new value is printed.
template <typename T>
constexpr bool IsInOut = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;

template <typename T>
using Stored = std::remove_cvref_t<T>;

template <typename R, typename... A, size_t... I>
void InvokeWith(R (*procedure)(A...), Call& call, std::index_sequence<I...>) {
  std::tuple<Stored<A>...> values{ArgTraits<Stored<A>>::Get(call, I)...};
  if constexpr (std::is_void_v<R>) {
    std::apply(procedure, values);
  } else if constexpr (std::is_integral_v<R>) {
    call.Return(static_cast<int64_t>(std::apply(procedure, values)));
  } else {
    call.Return(Value(std::apply(procedure, values)));
  }
  (
      [&] {
        if constexpr (IsInOut<A>) call.Update(I, static_cast<int64_t>(std::get<I>(values)));
      }(),
      ...);
}

template <auto F, typename R, typename... A>
Command MakeProcedure(R (*)(A...), std::string_view name, [[maybe_unused]] std::span<const std::string_view> names,
                      std::string_view summary) {
  std::vector<Param> params;
  [[maybe_unused]] size_t i = 0;
  ((params.push_back({names[i++], ArgTraits<Stored<A>>::Kind, IsInOut<A>})), ...);
  return {name, std::move(params), +[](Call& call) { InvokeWith(F, call, std::index_sequence_for<A...>{}); },
          !std::is_void_v<R>, summary};
}

template <typename T>
struct FunctionArity;
template <typename R, typename... A>
struct FunctionArity<R (*)(A...)> : std::integral_constant<size_t, sizeof...(A)> {};
template <auto F>
constexpr size_t Arity = FunctionArity<decltype(F)>::value;

// A library procedure with its parameter names, in the order of the call,
// and one line of what it does.
template <auto F, size_t N>
Command Procedure(std::string_view name, const std::string_view (&names)[N], std::string_view summary) {
  static_assert(N == Arity<F>, "one name per parameter");
  return MakeProcedure<F>(F, name, names, summary);
}
template <auto F>
Command Procedure(std::string_view name, std::string_view summary) {
  static_assert(Arity<F> == 0, "name the parameters");
  return MakeProcedure<F>(F, name, {}, summary);
}

// --- The tables ------------------------------------------------------------

// One line per subsystem file: the function that returns its table, and
// the heading `help` lists it under.
#define GFXSH_COMMAND_TABLES(TABLE) \
  TABLE(VideoCommands, "Display modes, pages, pixels, fonts and mode selection") \
  TABLE(SpriteCommands, "Sprites, pixel rows, text and the mouse") \
  TABLE(ShapeCommands, "Spans, boxes, lines, circles and text") \
  TABLE(TriangleCommands, "Triangles and rotated sprites") \
  TABLE(ImageCommands, "Image files") \
  TABLE(OffscreenCommands, "Expanded and extended memory, off-screen images, font files")

#define GFXSH_DECLARE_TABLE(name, heading) const std::vector<Command>& name();
GFXSH_COMMAND_TABLES(GFXSH_DECLARE_TABLE)
#undef GFXSH_DECLARE_TABLE

}  // namespace gfxsh
