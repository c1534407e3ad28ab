# The default report projects next to the program, written at build time
# from the column tables of reports/StandardprojekteTabelle.cpp.
add_executable(StandardprojekteErzeugen
  ${PROJECT_SOURCE_DIR}/reports/Erzeugen/StandardprojekteErzeugen.cpp
  ${PROJECT_SOURCE_DIR}/reports/Standardprojekte.cpp
  ${PROJECT_SOURCE_DIR}/reports/StandardprojekteTabelle.cpp)
target_include_directories(StandardprojekteErzeugen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(StandardprojekteErzeugen PRIVATE taldrin_report)
set(standardprojekte_stempel ${CMAKE_CURRENT_BINARY_DIR}/.standardprojekte)
add_custom_command(OUTPUT ${standardprojekte_stempel}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:StandardprojekteErzeugen> ${CMAKE_CURRENT_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${standardprojekte_stempel}
  DEPENDS StandardprojekteErzeugen
  COMMENT "Standardprojekte der Reports")
add_custom_target(Standardprojekte ALL DEPENDS ${standardprojekte_stempel})
add_dependencies(Taldrin Standardprojekte)
