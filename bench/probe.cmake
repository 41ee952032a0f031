set(BENCH_LIBS qm_core_media qm_media_reading)
