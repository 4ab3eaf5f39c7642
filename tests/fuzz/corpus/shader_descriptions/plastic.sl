first
#! type surface plastic
#! float Ks 0.5 specular weight
#! color specularcolor [1 1 1]
#! string texturename ""
#! integer n 3
#! vector v 1
#! point P (1 2
#! type shader x
