#pragma once

#include <string>

#include <gio/gio.h>

namespace textorra::testing {

// A collection of the session's gnome-keyring of its own, made and unlocked with a known
// password through the keyring's own (non-standard) interface, so a test can lock it and
// still unlock and delete it afterwards without a prompt.
class LockedKeyring {
 public:
  LockedKeyring();
  LockedKeyring(const LockedKeyring&) = delete;
  LockedKeyring& operator=(const LockedKeyring&) = delete;
  ~LockedKeyring();

  // The collection's D-Bus path; empty when it could not be made.
  const std::string& path() const { return path_; }
  bool lock();
  bool unlock();
  // Makes it the collection new items go to, until the object goes.
  bool makeDefault();

 private:
  GVariant* master() const;
  bool setDefault(const std::string& path);

  GDBusConnection* bus_ = nullptr;
  std::string session_;
  std::string path_;
  std::string previousDefault_;
};

}  // namespace textorra::testing
