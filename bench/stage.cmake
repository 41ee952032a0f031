find_package(Qt6 6.4 REQUIRED COMPONENTS Quick Qml)
# The media readers linked in, so the silk clip decodes as in the program.
set(BENCH_LIBS qm_views qm_viewsplugin qm_core qm_media_reading Qt6::Quick Qt6::Qml)
target_include_directories(bench_stage PRIVATE "${PROJECT_SOURCE_DIR}/src/Views/OnboardingStage")
