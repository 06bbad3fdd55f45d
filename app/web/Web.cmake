# The app as a web page: vumplay.html, vumplay.js, vumplay.wasm and vumplay.data (the packed
# resources of the native build, VUM_WEB_RESOURCES, and the two font faces).
set(VUM_WEB_RESOURCES "" CACHE PATH "The packaged resources the native build made (build/app/resources)")
set(VUM_WEB_FONTS "" CACHE PATH "The folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf")
if(NOT EXISTS "${VUM_WEB_RESOURCES}/Config" OR NOT EXISTS "${VUM_WEB_FONTS}/DejaVuSans.ttf")
  message(FATAL_ERROR "The web build needs VUM_WEB_RESOURCES and VUM_WEB_FONTS (scripts/web sets them)")
endif()

file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(REMOVE_ITEM app_sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
vum_batched(app_sources app_core ${app_sources})
add_library(app_core STATIC ${app_sources})
target_include_directories(app_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(app_core PUBLIC platform ui accounts recommendations localization scenes_soundobjects
  scenes_sequencer framework engine_core engine_storage engine_canvas engine_widgets engine_audio engine_anim
  engine_physics engine_device engine_net)
target_link_libraries(app_core PRIVATE CLI11::CLI11)
target_compile_definitions(app_core PUBLIC VUM_APP_RESOURCES="/resources")

add_executable(vumplay web/main.cpp)
set_target_properties(vumplay PROPERTIES SUFFIX ".html")
target_link_libraries(vumplay PRIVATE app_core engine_backend_web)
set(web ${CMAKE_CURRENT_SOURCE_DIR}/web)
file(GLOB_RECURSE vum_web_resources CONFIGURE_DEPENDS ${VUM_WEB_RESOURCES}/*)
set_property(TARGET vumplay APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/pre.js ${web}/library.js
                                                          ${vum_web_resources})
target_link_options(vumplay PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sMINIFY_HTML=0 -lidbfs.js -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']"
  "SHELL:--shell-file ${web}/shell.html" "SHELL:--pre-js ${web}/pre.js" "SHELL:--js-library ${web}/library.js"
  # At -O3 the linker renames the module's imports and exports; pre.js needs "main" and
  # "vum_wait_frame" by name.
  -O2
  "SHELL:--preload-file ${VUM_WEB_RESOURCES}@/resources"
  "SHELL:--preload-file ${VUM_WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${VUM_WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf"
  # SDL calls these helpers from its JavaScript; the "$" in their names cannot pass through CMake.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/sdl-helpers.json)
