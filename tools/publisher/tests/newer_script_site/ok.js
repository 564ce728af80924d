var ok = [1, 2].map(function (n) { return n * 2; });
