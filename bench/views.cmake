paike_bench(bench_views bench_views.cpp LIBS paike_views_ui Qt6::Test)
