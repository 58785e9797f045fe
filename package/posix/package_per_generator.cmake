# Read by cpack once for each generator: the .deb holds the common files and
# its own (component deb); the tarball is the plain install.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL Unspecified deb)
endif()
