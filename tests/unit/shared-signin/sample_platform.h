// Steering the sample platform from a test: its control endpoints over TLS.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kavel::signin::test {

// One call to a control endpoint on the sample platform; the JSON answer.
nlohmann::json platform_control(const std::string& method, const std::string& path_and_query,
                                const nlohmann::json& body = nullptr);

inline void platform_reset() { platform_control("POST", "/__control/reset"); }
inline void platform_fault(const nlohmann::json& fault) { platform_control("POST", "/__control/fault", fault); }
// The recorded requests to `path` (all when empty), in order.
nlohmann::json platform_requests(const std::string& path = "");

}  // namespace kavel::signin::test
