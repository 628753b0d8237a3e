# Read by cpack as it starts: the times of the package's files are the build's SOURCE_DATE_EPOCH.
if(CPACK_GALLOPIX_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_GALLOPIX_SOURCE_DATE_EPOCH})
endif()
