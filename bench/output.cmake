paike_bench(bench_export bench_export.cpp LIBS paike_setup_ui paike_output Qt6::Test)
