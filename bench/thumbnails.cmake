set(BENCH_LIBS qm_core_thumbnails qm_media_reading Qt6::Concurrent)
target_compile_definitions(bench_${name} PRIVATE QM_THUMBNAILER="$<TARGET_FILE:quillmoor-thumbnailer>")
add_dependencies(bench_${name} quillmoor-thumbnailer)
