#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vum::server {

// The server's log: one line per request (method, path, status, time) and one per failure.
// Lines never carry form values, headers or bodies, so no password, answer or token reaches it.
namespace ServerLog {

using Sink = std::function<void(std::string_view line)>;

void write(std::string_view line);
// Replaces where lines go (standard error by default); an empty sink restores the default.
void setSink(Sink sink);

}  // namespace ServerLog

}  // namespace vum::server
