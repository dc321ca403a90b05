# An update stopped or disturbed halfway, then run again, over JACK. Its
# drovik-update carries a 48 KiB OS: a transfer long enough to act in its
# middle, short enough to run twice.
set(mid_image ${CMAKE_CURRENT_BINARY_DIR}/mid_os_image.bin)
add_custom_command(OUTPUT ${mid_image} COMMAND make-test-os-image ${mid_image} 49152
                   DEPENDS make-test-os-image)
add_custom_target(mid_os_image_file DEPENDS ${mid_image})
drovik_other_os_image(mid_os_image ${mid_image})
add_dependencies(mid_os_image mid_os_image_file)
drovik_update_with_image(drovik-update-mid-image mid_os_image)

drovik_test(drovik_update_recovery_jack_test SERIAL SOURCES drovik_update_recovery_jack_test.cpp)
target_compile_definitions(drovik_update_recovery_jack_test PRIVATE
  DROVIK_SUPPLIED_UPDATE_PATH="$<TARGET_FILE:drovik-update-supplied-image>"
  DROVIK_SUPPLIED_IMAGE="${CMAKE_CURRENT_SOURCE_DIR}/supplied_os_image.bin"
  DROVIK_MID_UPDATE_PATH="$<TARGET_FILE:drovik-update-mid-image>"
  DROVIK_MID_IMAGE="${mid_image}"
  VERSION_ASKER_PATH="$<TARGET_FILE:version-asker>")
target_link_libraries(drovik_update_recovery_jack_test PRIVATE drovik_jack_update_fixture
                      drovik_image nlohmann_json::nlohmann_json)
add_dependencies(drovik_update_recovery_jack_test drovik-update drovik-update-supplied-image
                 drovik-update-mid-image drovik-sim version-asker)
