#include "app/startup/service_transport.h"

#include "build_settings.h"

namespace corvala::app {

common::TransportSettings service_transport() {
  if constexpr (!build::test_build) return {};
  common::TransportSettings transport;
  transport.ca_file = build::test_ca_file;
  for (const char* host : {build::service_host, build::update_host}) {
    transport.host_mappings.push_back({host, 443, "127.0.0.1", build::test_service_port});
  }
  return transport;
}

}  // namespace corvala::app
