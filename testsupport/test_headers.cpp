// The program whose precompiled header every test program shares (orvyn_test_headers): it has no
// tests of its own.
