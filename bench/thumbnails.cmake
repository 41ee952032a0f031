set(BENCH_LIBS qm_core_thumbnails Qt6::Concurrent)
