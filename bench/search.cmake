# The name table lives in the index area; the search itself needs nothing else.
set(BENCH_LIBS qm_core_index)
