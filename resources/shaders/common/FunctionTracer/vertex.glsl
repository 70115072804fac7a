#version 120
// Fixed-function position; the quad's texture coordinate locates the pixel.
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
