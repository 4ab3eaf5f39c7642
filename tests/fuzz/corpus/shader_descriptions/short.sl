#!
#! type
#! float
#! string s "open
#! color c
