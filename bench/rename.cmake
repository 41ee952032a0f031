set(BENCH_LIBS qm_views qm_core)
find_package(Qt6 REQUIRED COMPONENTS Gui)
list(APPEND BENCH_LIBS Qt6::Gui)
