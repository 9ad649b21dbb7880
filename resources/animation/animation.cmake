# The folder search's animation (drawn by scripts/make-search-clip.py), compiled into the program
# so the search window has its clip even when no findcomp.avi lies in the program folder. Like
# vv_resources_data, it is an object library: rcc's static registration would be dropped from an
# archive. Included from catalogue/CMakeLists.txt after vv_catalogue is defined.
qt_add_resources(VV_ANIMATION_SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation.qrc OPTIONS -name vv_animation)
add_library(vv_animation_data OBJECT ${VV_ANIMATION_SOURCES})
target_link_libraries(vv_animation_data PRIVATE Qt6::Core)
target_link_libraries(vv_catalogue INTERFACE $<TARGET_OBJECTS:vv_animation_data>)
add_dependencies(vv_catalogue vv_animation_data)
