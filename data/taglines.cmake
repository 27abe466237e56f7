# DEFAULT.TAG, the program's own tagline file (kept with CR LF line ends).
quillon_data_file(DEFAULT.TAG)
