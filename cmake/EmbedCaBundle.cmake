# Turns the system's CA bundle into a C++ source at build time, so the
# program carries its trusted roots and never reads the system store.
set(LUDORIN_CA_BUNDLE_FILE "/etc/ssl/certs/ca-certificates.crt" CACHE FILEPATH
    "PEM bundle of trusted root certificates compiled into the program")
set(LUDORIN_CA_BUNDLE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/ca_bundle.cpp)
add_custom_command(
  OUTPUT ${LUDORIN_CA_BUNDLE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DIN=${LUDORIN_CA_BUNDLE_FILE} -DOUT=${LUDORIN_CA_BUNDLE_SOURCE}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteCaBundle.cmake
  DEPENDS ${LUDORIN_CA_BUNDLE_FILE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteCaBundle.cmake
  COMMENT "Embedding trusted root certificates")
