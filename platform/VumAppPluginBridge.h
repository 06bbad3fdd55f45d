#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The app's only access to the device's active session: the player of the last log-in that
// carried one, kept outside the app so that the maker's apps on this machine can offer it again.
//
// On this desktop build the plug-in keeps the text in one per-user file shared by the maker's
// apps ($XDG_DATA_HOME/qerto-vumapp/active-session, else ~/.local/share/qerto-vumapp/...),
// private to the user (0600) and replaced atomically. Where no such file can be kept the read
// answers none and the write does nothing but log why.
class VumAppPluginBridge {
 public:
  static std::optional<std::string> GetLoggedUserInfo();
  static void SetLoggedUserInfo(const std::string& userInfo);

  static std::filesystem::path sessionFile();
  // Another file (tests, the command line); an empty path returns to the default.
  static void setSessionFile(std::filesystem::path file);
};
