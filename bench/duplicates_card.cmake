set(BENCH_LIBS qm_views qm_viewsplugin Qt6::Quick)
