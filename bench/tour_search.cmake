set(BENCH_LIBS qm_core_tour qm_core_browser)
