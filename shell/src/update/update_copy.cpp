#include "update/update_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <kavel/fd_io.h>
#include <kavel/os_error.h>
#include <kavel/unique_fd.h>

#include "update/update_installer.h"

namespace kavel::shell {
namespace {

// The copy while it is made: removed with its folder unless kept, so that a
// refused installer leaves nothing that looks verified.
class PendingCopy {
public:
    PendingCopy(const UpdateFolder& parent, UpdateFolder folder, std::filesystem::path name)
        : parent_(parent), folder_(std::move(folder)), name_(std::move(name)) {}
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;
    ~PendingCopy() {
        if (kept_) return;
        (void)::unlinkat(folder_.fd(), name_.c_str(), 0);
        (void)::unlinkat(parent_.fd(), folder_.path().filename().c_str(), AT_REMOVEDIR);
    }

    int folder_fd() const { return folder_.fd(); }
    std::filesystem::path keep() {
        kept_ = true;
        return folder_.path() / name_;
    }

private:
    const UpdateFolder& parent_;
    UpdateFolder folder_;
    std::filesystem::path name_;
    bool kept_ = false;
};

}  // namespace

kavel::Result<std::filesystem::path> copy_verified_installer(const UpdateFolder& folder,
                                                             const std::filesystem::path& name, std::uint64_t size,
                                                             std::string_view trust_key_hex) {
    kavel::UniqueFd source(::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source) return kavel::fail(os_error_text(errno));
    KAVEL_TRY(auto installer,
              SignedInstaller::read(source.get(), size, this_build_terms(name.string()), trust_key_hex));

    KAVEL_TRY(auto private_folder, folder.make_private_folder());
    PendingCopy copy(folder, std::move(private_folder), name);
    // Whatever runs as the program must be executable; a package for
    // xdg-open need not be.
    mode_t mode = installer_kind(name.string()) == InstallerKind::Other ? 0644 : 0755;
    kavel::UniqueFd target(
        ::openat(copy.folder_fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!target) return kavel::fail(os_error_text(errno));
    KAVEL_RETURN_IF_ERROR(installer.read_installer(
        [&](std::span<const unsigned char> piece) { return kavel::write_all(target.get(), std::as_bytes(piece)); }));

    // The mode asked for at creation is cut by the file-creation mask.
    if (mode == 0755) (void)::fchmod(target.get(), mode);
    if (::close(target.release()) != 0) return kavel::fail(os_error_text(errno));
    return copy.keep();
}

}  // namespace kavel::shell
