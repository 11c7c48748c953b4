#pragma once
// How this build reaches the service and the update host.

#include "common/https_client.h"

namespace corvala::app {

// The system's trust store and DNS in a release build; in the test build, the fake service's CA and
// both hosts mapped to the fake service on loopback.
common::TransportSettings service_transport();

}  // namespace corvala::app
