# Sources of a folder, picked up without listing each file.
function(taldrin_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest executable for a folder under tests/.
#   taldrin_test(NAME LIBS lib...)
function(taldrin_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/common/Lecksperre.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TALDRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TALDRIN_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures"
    TALDRIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A fuzz target: with libFuzzer under clang, else a driver that replays its
# seed inputs and a bounded set of mutated ones, registered as a test.
function(taldrin_fuzz name source)
  cmake_parse_arguments(F "" "CORPUS" "LIBS" ${ARGN})
  if(TALDRIN_LIBFUZZER)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${source} ${PROJECT_SOURCE_DIR}/fuzz/driver.cpp ${PROJECT_SOURCE_DIR}/tests/common/Lecksperre.cpp)
    add_test(NAME ${name} COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# A static library of one layer; an interface library while the folder is empty.
# Inside platform/ a layer is one part of the shared taldrin_platform instead:
# its sources go into that library, and its name stands for the whole of it.
function(taldrin_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS" ${ARGN})
  taldrin_sources(srcs ${L_DIRS})
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|c)$")
  if(TALDRIN_PLATFORM_TEIL)
    # the other services by their parts, for their headers and libraries
    list(TRANSFORM L_LIBS REPLACE "^(taldrin_.*)$" "\\1_teil" OUTPUT_VARIABLE fremd)
    if(srcs)
      taldrin_sources(all ${L_DIRS})
      add_library(${name}_teil OBJECT ${all})
      target_include_directories(${name}_teil PUBLIC ${PROJECT_SOURCE_DIR})
      target_link_libraries(${name}_teil PUBLIC ${fremd})
    else()
      add_library(${name}_teil INTERFACE)
      target_link_libraries(${name}_teil INTERFACE ${fremd})
    endif()
    set_property(GLOBAL APPEND PROPERTY TALDRIN_PLATFORM_TEILE ${name}_teil)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE taldrin_platform)
    return()
  endif()
  if(srcs)
    taldrin_sources(all ${L_DIRS})
    add_library(${name} STATIC ${all})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
endfunction()

# The program's version inside a library beside it, for the version switch
# ("Taldrin --version" checks that each library belongs to its release).
function(taldrin_bibliotheksversion ziel)
  set(rev "${PROJECT_VERSION_PATCH}")
  if(rev STREQUAL "")
    set(rev 0)
  endif()
  set(datei ${CMAKE_CURRENT_BINARY_DIR}/${ziel}_Bibliotheksversion.cpp)
  file(CONFIGURE OUTPUT ${datei} CONTENT
    "extern \"C\" __attribute__((visibility(\"default\"))) const char* TaldrinBibliotheksversion() {\n    return \"${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${rev}\";\n}\n")
  target_sources(${ziel} PRIVATE ${datei})
endfunction()

# AUTOMOC under Ninja re-runs a target's moc step only when a file it scanned
# last time changed, so a Q_OBJECT header that a pull adds was missed until a
# fresh configure ("undefined reference to vtable"). Each target's source list
# goes into a file the moc step depends on; the list changes when a glob finds
# a new file, and the moc step runs again.
function(taldrin_autogen_nach_quellen verzeichnis)
  get_property(ziele DIRECTORY ${verzeichnis} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(z IN LISTS ziele)
    get_target_property(typ ${z} TYPE)
    if(typ STREQUAL "INTERFACE_LIBRARY" OR typ STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(moc ${z} AUTOMOC)
    get_target_property(quellen ${z} SOURCES)
    if(NOT moc OR NOT quellen)
      continue()
    endif()
    list(SORT quellen)
    get_target_property(ort ${z} BINARY_DIR)
    set(liste ${ort}/${z}_quellen.txt)
    string(REPLACE ";" "\n" text "${quellen}")
    file(CONFIGURE OUTPUT ${liste} CONTENT "${text}\n")
    set_property(TARGET ${z} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${liste})
  endforeach()
  get_property(unter DIRECTORY ${verzeichnis} PROPERTY SUBDIRECTORIES)
  foreach(u IN LISTS unter)
    taldrin_autogen_nach_quellen(${u})
  endforeach()
endfunction()
