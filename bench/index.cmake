set(BENCH_LIBS qm_core_indexservice)
