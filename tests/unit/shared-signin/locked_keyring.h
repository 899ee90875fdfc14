// The bus's gnome-keyring with its default collection locked, for one scope.
#pragma once

#include <string>

namespace kavel::signin::test {

// Locks the default collection at once, as the user's session would after a
// while; unlocks it again with the keyring's password (KEYRING_PASSWORD, else "kavel-test",
// as the fixture script set it up) when the scope ends. Neither step prompts,
// so a test never waits for a dialog.
class LockedKeyring {
public:
    LockedKeyring();
    ~LockedKeyring();
    LockedKeyring(const LockedKeyring&) = delete;
    LockedKeyring& operator=(const LockedKeyring&) = delete;

    // Whether the default collection is locked now.
    static bool collection_locked();

private:
    std::string collection_;
};

}  // namespace kavel::signin::test
