paike_bench(bench_substitutions bench_substitutions.cpp LIBS paike_substitutions_ui Qt6::Test)
