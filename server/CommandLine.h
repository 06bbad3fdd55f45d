#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vum::server {

// The server's command line: "serve" runs the server until SIGINT or SIGTERM; "init", "seed",
// "add-recovery2-account", "set-version", "list-sessions", "purge" and "export" administer a data
// folder. Every
// command takes --data DIR and the settings that override the folder's server.json; "--help"
// (also after a command) describes them all. Returns the process exit code: 0, 2 for a command
// line or setting that is refused, 1 for a failure while running.
int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vum::server
