paike_bench(bench_views bench_views.cpp LIBS paike_views_ui paike_views_testkit Qt6::Test)
