paike_bench(bench_export bench_export.cpp LIBS paike_setup_ui paike_output Qt6::Test)
target_compile_definitions(bench_export PRIVATE PAIKE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
