// Whole files the hosts and the machine read before they start: scripts
// and adapter profiles. Each kind has a stated size limit, so a device
// that never ends (/dev/zero) or a huge file is an error, not memory spent.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace machine {

// The bytes of the file at `path`, at most `limit` of them; nothing, with
// `error` naming the file as `what`, when it cannot be read, is a folder
// or holds more.
std::optional<std::string> ReadTextFile(const std::string& path, size_t limit, const std::string& what,
                                        std::string& error);

// A size limit in words: "64 MiB".
std::string SizeInWords(size_t bytes);

}  // namespace machine
