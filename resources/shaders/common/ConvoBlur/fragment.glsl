#version 120
// Gaussian convolution over "extent" pixels along "direction", (1, 0) for x
// and (0, 1) for y.
uniform sampler2D sourceTexture;
uniform vec2 direction;
uniform float extent;
uniform float sigma;
uniform float glowMultiplier;

void main()
{
    vec2 centre = gl_TexCoord[0].st;
    if (sigma <= 0.0 || extent <= 0.0)
    {
        gl_FragColor = texture2D(sourceTexture, centre) * glowMultiplier;
        return;
    }
    int radius = int(min(ceil(sigma * 3.0), 64.0));
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = -64; i <= 64; ++i)
    {
        if (i < -radius || i > radius)
            continue;
        float x = float(i);
        float weight = exp(-(x * x) / (2.0 * sigma * sigma));
        sum += texture2D(sourceTexture, centre + direction * (x / extent)) * weight;
        weights += weight;
    }
    gl_FragColor = sum / weights * glowMultiplier;
}
