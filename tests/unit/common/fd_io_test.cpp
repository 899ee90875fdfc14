#include <kavel/fd_io.h>
#include <kavel/os_error.h>
#include <kavel/unique_fd.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace kavel {
namespace {

// An unlinked file of its own, so nothing is left behind.
UniqueFd scratch_file() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavel-fd-io.XXXXXX").string();
    UniqueFd fd(::mkstemp(pattern.data()));
    ::unlink(pattern.c_str());
    return fd;
}

std::span<const std::byte> bytes_of(const std::string& text) { return std::as_bytes(std::span(text)); }

TEST(FdIo, WhatIsWrittenWholeIsReadBackWhole) {
    // Larger than one read buffer and not a multiple of it.
    std::string text(300'001, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 % 251);
    UniqueFd fd = scratch_file();
    ASSERT_TRUE(fd);
    ASSERT_TRUE(write_all(fd.get(), bytes_of(text)).ok());

    ASSERT_EQ(::lseek(fd.get(), 0, SEEK_SET), 0);
    auto all = read_all(fd.get());
    ASSERT_TRUE(all.ok()) << all.error();
    EXPECT_EQ(all.value(), text);

    // A buffer longer than what is left is filled as far as the file goes.
    ASSERT_EQ(::lseek(fd.get(), -5, SEEK_END), off_t(text.size() - 5));
    std::byte tail[16];
    auto count = read_full(fd.get(), tail);
    ASSERT_TRUE(count.ok()) << count.error();
    EXPECT_EQ(count.value(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail), 5), text.substr(text.size() - 5));
}

TEST(FdIo, FailuresAreTheSystemsText) {
    std::byte buffer[4];
    const std::string bad_fd = "Bad file descriptor (os error 9)";
    EXPECT_EQ(write_all(-1, bytes_of("x")).error(), bad_fd);
    EXPECT_EQ(read_full(-1, buffer).error(), bad_fd);
    EXPECT_EQ(read_all(-1).error(), bad_fd);
    // Nothing to write is no call at all.
    EXPECT_TRUE(write_all(-1, {}).ok());
}

TEST(OsError, NamesTheErrorAndItsNumber) {
    EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(os_error_text(ENAMETOOLONG), "File name too long (os error 36)");
    EXPECT_EQ(os_error_text(9999), "Unknown error 9999 (os error 9999)");
}

}  // namespace
}  // namespace kavel
