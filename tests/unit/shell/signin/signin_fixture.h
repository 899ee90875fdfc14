// A sign-in directory, a context on the sample platform and the credential
// store of the bus the test runs on (a private gnome-keyring, or none).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <shared_signin/credential_store.h>
#include <shared_signin/shared_record.h>
#include <shared_signin/signin_context.h>

#include "sample_platform.h"
#include "temp_dir.h"
#include "test_settings.h"

namespace kavel::shell::test {

using namespace kavel::signin::test;
using nlohmann::json;

inline const std::string kUser = "sample-user-1";
inline const std::string kAccess = "sample-access-token-0001";
inline const std::string kRefresh = "sample-refresh-token-0001";

class SigninFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform_reset();
        (void)signin::delete_shared_record(context);
    }
    void TearDown() override { (void)signin::delete_shared_record(context); }

    void store_text(const std::string& text) { ASSERT_TRUE(signin::store_shared_record(context, text).ok()); }
    void store_record(const std::string& refresh = kRefresh) {
        store_text(signin::shared_record_to_json(*signin::make_shared_record(kUser, refresh)));
    }
    // The stored secret's text; "" when there is no item.
    std::string stored_text() {
        auto entry = signin::open_credential_entry(context.names);
        if (!entry) return "(store failed)";
        auto secret = entry->read_secret();
        return secret.ok() && secret->has_value() ? **secret : "";
    }
    std::string stored_refresh_token() {
        auto record = signin::parse_shared_record(stored_text());
        return record ? record->refresh_token : "";
    }
    void write_marker(const std::string& text) {
        std::filesystem::create_directories(context.dir);
        std::ofstream(context.dir + "/signed-out-at") << text;
    }
    // A lock file that a live holder keeps fresh for the test's length.
    void plant_fresh_lock() {
        std::filesystem::create_directories(context.dir);
        std::ofstream(lock_path()) << "1\n";
    }
    std::string lock_path() const { return context.dir + "/device.lock"; }
    bool lock_exists() const { return std::filesystem::exists(lock_path()); }
    // A fault for the next request to `path` only, so none outlives the test
    // on the platform that other tests share.
    static void fault(const std::string& path, json fields) {
        fields["path"] = path;
        fields["times"] = 1;
        platform_fault(fields);
    }
    static std::size_t request_count(const std::string& path) { return platform_requests(path).size(); }

    TempDir tmp;
    signin::SigninContext context = signin::make_signin_context(kTestHosts, tmp / "sign");
};

}  // namespace kavel::shell::test
